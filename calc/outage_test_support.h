#pragma once
// What the tests of the outage screening share: two results of one outage
// compared field by field, figures bit for bit (the same arithmetic in the
// same order gives the same figures, whatever thread or run computed it).

#include <gtest/gtest.h>

#include "calc/outages.h"

namespace sitcalc::testing {

inline void ExpectSameOutage(const OutageResult& a, const OutageResult& b) {
  EXPECT_EQ(a.element.kind, b.element.kind);
  EXPECT_EQ(a.element.index, b.element.index);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.iterations, b.iterations);
  EXPECT_EQ(a.isolated_nodes, b.isolated_nodes);
  EXPECT_EQ(a.computed, b.computed);
  EXPECT_EQ(a.lost_p, b.lost_p);
  EXPECT_EQ(a.lost_q, b.lost_q);
  EXPECT_EQ(a.lost_gen_p, b.lost_gen_p);
  EXPECT_EQ(a.min_u, b.min_u);
  EXPECT_EQ(a.max_u, b.max_u);
  EXPECT_EQ(a.max_loading, b.max_loading);
  EXPECT_EQ(a.min_u_node, b.min_u_node);
  EXPECT_EQ(a.max_u_node, b.max_u_node);
  EXPECT_EQ(a.max_loading_branch.kind, b.max_loading_branch.kind);
  EXPECT_EQ(a.max_loading_branch.index, b.max_loading_branch.index);
  EXPECT_EQ(a.overloaded, b.overloaded);
  EXPECT_EQ(a.out_of_band, b.out_of_band);
}

}  // namespace sitcalc::testing
