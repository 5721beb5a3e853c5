// Lets every test of the executable draw pictures, as the program's set-up does.
#include <gtest/gtest.h>

#include "render/Render.h"

namespace {

class TRendererEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { AttachGIFRenderer(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TRendererEnvironment);

}  // namespace
