// The units read rasters in their own process through the GDAL adapter
// (unless a test hands them to a decoder): its readers are installed before
// any test runs.
#include <gtest/gtest.h>

#include "textures/gdal/GdalInProcess.h"

namespace {

class GdalReadersInstalled : public ::testing::Environment {
public:
    void SetUp() override { GdalInProcess::Install(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GdalReadersInstalled);

}  // namespace
