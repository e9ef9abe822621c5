// Objects made by the user (kv newobject, the ruler tool) have no file of
// their own: a scene save writes each into the scene's folder, and the
// file reads back into the same object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Messages.h"
#include "scene/Hugin.h"
#include "scene/RulerPost.h"
#include "scene/SampleObject.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {

struct Case {
    const char* what;
    std::function<std::unique_ptr<Object>()> made;  // as the user made it
    std::function<std::unique_ptr<Object>()> empty;  // as the registry makes one to read into
    const char* file;                                // the name Save chooses in the folder
};

const double kOrigin[3] = {500000.5, 6000000.25, -12};

}  // namespace

TEST(MadeObjects, SavedIntoTheFolderAndReadBackTheSame) {
    const Case cases[] = {
        {"sample",
         [] {
             auto o = std::make_unique<SampleObject>();
             o->SetName("smp");
             o->SetGeoRef(kOrigin);
             return std::unique_ptr<Object>(std::move(o));
         },
         [] { return std::unique_ptr<Object>(new SampleObject()); }, "SampleObject0000_sm.sample"},
        {"hugin",
         [] {
             auto o = std::make_unique<Hugin>();
             o->SetName("auv");
             o->SetGeoRef(kOrigin);
             return std::unique_ptr<Object>(std::move(o));
         },
         [] { return std::unique_ptr<Object>(new Hugin()); }, "Hugin0000_au."},
        {"ruler post of a click",
         [] {
             testing::internal::CaptureStdout();
             auto o = std::make_unique<RulerPost>(kOrigin, 100, 200, -30);
             testing::internal::GetCapturedStdout();
             return std::unique_ptr<Object>(std::move(o));
         },
         [] { return std::unique_ptr<Object>(new RulerPost()); }, "RulerPost0000_rule.ruler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::unique_ptr<Object> made = c.made();
        ASSERT_EQ(0, made->Save(dir.Path().c_str())) << made->SaveError();
        EXPECT_EQ(dir.Path() + "/" + c.file, made->GetFullPath());
        std::unique_ptr<Object> read = c.empty();
        ASSERT_EQ(0, read->SetFilePath(made->GetFullPath().c_str()));
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, read->Read());
        testing::internal::GetCapturedStdout();
        double a[3], b[3];
        made->GetGeoRef(a);
        read->GetGeoRef(b);
        // The reader reads single precision.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 0.5) << k;
        if (auto* post = dynamic_cast<RulerPost*>(made.get())) {
            EXPECT_EQ(post->Label(), static_cast<RulerPost*>(read.get())->Label());
        }
    }
}

namespace {

class MadeThroughScene : public SceneFixture {
protected:
    void TearDown() override {
        scene->RemoveObjects(nullptr, false);
        while (Object* o = scene->Head() ? scene->Head()->object : nullptr) {
            o->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        SceneFixture::TearDown();
    }
};

}  // namespace

// Every kind a user places with kv newobject, as a scene save writes it
// into the scene's folder and a load of that file brings it back: the same
// class (Hugin and Ship share the empty extension), name and origin.
TEST_F(MadeThroughScene, EveryPlacedKindReadsBackAsItself) {
    const char* classes[] = {"SampleObject", "Hugin", "Ship", "Vip", "arm", "Aircraft", "RulerPost"};
    ScratchDir dir;
    for (const char* className : classes) {
        SCOPED_TRACE(className);
        const std::string name = std::string("made") + className;
        testing::internal::CaptureStdout();
        Object* made = scene->NewObject(className, interp, name.c_str(), kOrigin[0], kOrigin[1], kOrigin[2]);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(0, made->Save(dir.Path().c_str())) << made->SaveError();
        const std::string file = made->GetFullPath();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Object* read = scene->LoadObject(file.c_str(), interp, name.c_str());
        testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(read, nullptr) << file << ": " << said;
        ASSERT_NE(read->GetTypeRecord(), nullptr);
        EXPECT_STREQ(read->GetTypeRecord()->className, className) << file;
        EXPECT_STREQ(read->GetName(), name.c_str());
        double a[3], b[3];
        made->GetGeoRef(a);
        read->GetGeoRef(b);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 0.5) << k;
        EXPECT_EQ(said.find("0 is used"), std::string::npos) << said;
    }
    Messages::TakeUnclaimed();
}

// A file without an extension that no ship wrote stays a Hugin's, as
// before ships were saved: a title of any other word, or none.
TEST_F(MadeThroughScene, FilesWithoutExtensionAreHuginsUnlessAShipWroteThem) {
    ScratchDir dir;
    const struct {
        const char* file;
        const char* text;
        const char* className;
    } cases[] = {
        {"auv.", "Hugin auv\n1 2 3\n", "Hugin"},
        {"plain.", "survey AUV\n1 2 3\n", "Hugin"},
        {"shipshape.", "Shipshape\n1 2 3\n", "Hugin"},
        {"boat.", "Ship boat\n1 2 3\n", "Ship"},
        {"tabbed.", "  Ship\t\n1 2 3\n", "Ship"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        Object* read = scene->LoadObject(dir.Write(c.file, c.text).c_str(), interp, nullptr);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetTypeRecord()->className, c.className);
    }
    Messages::TakeUnclaimed();
}
