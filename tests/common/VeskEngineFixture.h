#pragma once
// A headless engine on the manual clock with the framework's engine driver
// started, for tests of everything that runs on the frame beats.

#include <string>
#include <vector>

#include "common/EngineFixture.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Testing {

class VeskEngineFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Client::VeskEngine::Start(develop());
    }

    /// Development mode given to VeskEngine::Start.
    virtual bool develop() const { return false; }
};

} // namespace Tech::Vesk::Testing
