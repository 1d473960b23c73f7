#include "model/name_index.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace sitcalc {

namespace {

const Name9& ElementName(const Network& net, ElementKind kind, int i) {
  switch (kind) {
    case ElementKind::Node: return net.node(i).name;
    case ElementKind::Line: return net.line(i).name;
    case ElementKind::Trafo2: return net.trafo2(i).name;
    case ElementKind::Trafo3: return net.trafo3(i).name;
  }
  return net.node(i).name;
}

// FNV-1a over the name's characters.
std::size_t Hash(const Name9& name) {
  std::uint32_t h = 2166136261u;
  for (const char ch : name.view()) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  return h;
}

}  // namespace

std::size_t NameIndex::SlotOf(const Network& net, const Name9& name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Hash(name) & mask;
  while (slots_[at] != 0 && !(ElementName(net, kind_, slots_[at]) == name)) at = (at + 1) & mask;
  return at;
}

void NameIndex::Insert(const Network& net, int element) {
  if (2 * (used_ + 1) > static_cast<int>(slots_.size())) {
    std::vector<int> previous = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, 2 * previous.size()), 0);
    for (const int e : previous)
      if (e != 0) slots_[SlotOf(net, ElementName(net, kind_, e))] = e;
  }
  int& slot = slots_[SlotOf(net, ElementName(net, kind_, element))];
  if (slot != 0) return;  // an earlier element has the name
  slot = element;
  ++used_;
}

void NameIndex::CatchUp(const Network& net) {
  const int count = ElementCount(net, kind_);
  if (count < indexed_) {
    slots_.assign(slots_.size(), 0);
    used_ = indexed_ = 0;
  }
  for (; indexed_ < count; ++indexed_) Insert(net, indexed_ + 1);
}

int NameIndex::Find(const Network& net, std::string_view name) {
  CatchUp(net);
  if (slots_.empty()) return 0;
  return slots_[SlotOf(net, Name9(name))];
}

}  // namespace sitcalc
