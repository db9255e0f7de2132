// The main of the framework's test programs: GoogleTest's, plus a listener
// that puts the process back as it was after every test, so that a program
// run whole, in any order, gives each test a fresh start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/ResetFacades.h"

namespace {

class FreshProcess final : public ::testing::EmptyTestEventListener {
public:
    FreshProcess() {
        if (const char* tz = std::getenv("TZ")) zone_ = tz;
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        Tech::Vesk::Testing::ResetFacades();
        // Tests of local time set TZ; the next test expects the zone the program started in.
        if (zone_) ::setenv("TZ", zone_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> zone_;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    return RUN_ALL_TESTS();
}
