// Counts the heap allocations of this test program (every operator new). Include it and
// link test_support: the counting operators come with it.
//
//   testing_support::HeapCount heap;
//   runner.steps(60);
//   EXPECT_EQ(heap.count(), 0);
#pragma once

namespace testing_support {

long HeapAllocations();  // since the program started

class HeapCount {
public:
    HeapCount() : start_(HeapAllocations()) {}
    long count() const { return HeapAllocations() - start_; }
    void restart() { start_ = HeapAllocations(); }

private:
    long start_;
};

}  // namespace testing_support
