// The quicksort the drawing managers order their items with: keys and a
// parallel payload sorted together, largest key first. Not stable: equal keys
// come out in whatever order the partitioning leaves them.
#pragma once

template <typename Key, typename Payload>
void QuickSortDescendingKeys(Key* keys, Payload* payload, int lo, int hi) {
  const Key pivot = keys[(lo + hi) / 2];
  int i = lo;
  int j = hi;
  for (;;) {
    while (keys[i] > pivot) ++i;
    while (keys[j] < pivot) --j;
    if (i >= j) break;
    const Key key = keys[i];
    keys[i] = keys[j];
    keys[j] = key;
    const Payload item = payload[i];
    payload[i] = payload[j];
    payload[j] = item;
    ++i;
    --j;
  }
  if (lo < i - 1) QuickSortDescendingKeys(keys, payload, lo, i - 1);
  if (j + 1 < hi) QuickSortDescendingKeys(keys, payload, j + 1, hi);
}
