// Fixed pools of records (particle sets, bomb lights, trail records, spark
// and flame-arc blocks) are searched linearly for the first free record.
#pragma once

// The first record of a pool whose inUse is 0, marked in use; -1 when none.
template <typename Record, int kCount>
int TakeFirstFree(Record (&pool)[kCount]) {
  for (int i = 0; i < kCount; ++i) {
    if (pool[i].inUse == 0) {
      pool[i].inUse = 1;
      return i;
    }
  }
  return -1;
}
