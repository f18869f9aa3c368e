#pragma once
// Taking one child out of its owner's or parent's list. Children mostly go in
// the reverse of the order they came (an owner deletes its last one first), so
// the search starts at the back: a whole teardown costs one comparison a child,
// however many siblings there are.

#include <algorithm>
#include <iterator>
#include <vector>

template <class T>
void RemoveChild(std::vector<T>& Children, const T& Child) {
  auto It = std::find(Children.rbegin(), Children.rend(), Child);
  if (It != Children.rend()) Children.erase(std::next(It).base());
}
