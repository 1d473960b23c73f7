#include "model/name_index.h"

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

}  // namespace

void NameIndex::CatchUp(const Network& net) {
  const int count = ElementCount(net, kind_);
  if (count < indexed_) {
    first_.clear();
    indexed_ = 0;
  }
  for (; indexed_ < count; ++indexed_)
    first_.emplace(ElementName(net, kind_, indexed_ + 1).str(), indexed_ + 1);
}

int NameIndex::Find(const Network& net, std::string_view name) {
  CatchUp(net);
  const auto it = first_.find(Name9(name).str());
  return it == first_.end() ? 0 : it->second;
}

}  // namespace sitcalc
