#pragma once
// Counts the faults a fault test really injected and checked: a case counts when the
// simulated reader reported its fault and none of the case's checks failed. The count is
// printed as "faults injected: N (what)" when the test ends, however it ends.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>

namespace varnel::testing {

class FaultTally {
  public:
    explicit FaultTally(std::string what) : what_(std::move(what)) {}
    ~FaultTally() { std::cout << "faults injected: " << counted_ << " (" << what_ << ")\n"; }
    FaultTally(const FaultTally&) = delete;
    FaultTally& operator=(const FaultTally&) = delete;

    // Before a case's run and checks.
    void begin() { failuresBefore_ = failures(); }
    // After them; `reported`: the simulated reader shows that it gave the fault.
    void end(bool reported) {
        EXPECT_TRUE(reported) << "the simulated reader never reported the fault";
        if (reported && failures() == failuresBefore_) ++counted_;
    }
    int counted() const { return counted_; }

  private:
    static int failures() {
        const ::testing::TestResult* r =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed();
        return n;
    }

    std::string what_;
    int counted_ = 0;
    int failuresBefore_ = 0;
};

}  // namespace varnel::testing
