// The units read rasters in their own process through the GDAL adapter and
// pictures through libjpeg and libtiff (unless a test hands them to a
// decoder): those readers are installed before any test runs.
#include <gtest/gtest.h>

#include "textures/gdal/GdalInProcess.h"
#include "textures/pictures/LibraryPictures.h"

namespace {

class GdalReadersInstalled : public ::testing::Environment {
public:
    void SetUp() override {
        GdalInProcess::Install();
        LibraryPictures::Install();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GdalReadersInstalled);

}  // namespace
