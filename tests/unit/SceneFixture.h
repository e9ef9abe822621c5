// SceneFixture: the interpreter and scene that the units which run objects
// outside the viewer stand up: a TestInterp with the user interface
// stand-ins, and a scene.
#ifndef KV_TESTS_SCENEFIXTURE_H
#define KV_TESTS_SCENEFIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "TestInterp.h"
#include "scene/Scene3D.h"

// A TestInterp with the interface stand-ins and a scene made after them.
// A fixture that needs procedures of its own before the scene is made
// defines them in BeforeScene; the scene goes before the interpreter.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset(new TestInterp(true));
        interp = *host;
        BeforeScene();
        scene = new Scene3D();
    }
    void TearDown() override {
        delete scene;
        scene = nullptr;
        host.reset();
        interp = nullptr;
    }
    virtual void BeforeScene() {}

    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;

private:
    std::unique_ptr<TestInterp> host;
};

#endif
