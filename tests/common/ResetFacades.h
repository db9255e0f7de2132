#pragma once
// Testing::ResetFacades: gives every facade a fresh state, as in a new
// process. The test programs' main (TestMain.cpp) calls it after every test,
// so no test sees what an earlier one left: subscriptions, registrations,
// queued work, pauses, clock offsets, the log's appenders. Call it only
// where no other thread uses a facade (the save worker is waited for).

namespace Tech::Vesk::Testing {

void ResetFacades();

} // namespace Tech::Vesk::Testing
