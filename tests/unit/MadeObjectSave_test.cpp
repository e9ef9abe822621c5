// Objects made by the user (kv newobject, the ruler tool) have no file of
// their own: a scene save writes each into the scene's folder, and the
// file reads back into the same object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "scene/Hugin.h"
#include "scene/RulerPost.h"
#include "scene/SampleObject.h"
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
