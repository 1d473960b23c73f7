#pragma once
// Joining a node into the node that heads its group: the head takes over the
// joined node's loads, compensation, power supply, reactive limits and
// short-circuit impedances; the joined node's state points at the head.

#include <complex>
#include <string>

#include "model/network.h"

namespace sitcalc {

enum class JoinResult {
  Joined,
  Refused,  // a node that does not exist, is already joined, or the same node
};

// Joins node `member` into node `head` (node numbers). When the head needs a
// new delivery or short-circuit impedance entry and its table is full, the
// node is still joined, that quantity is not carried over, and `table_full`
// receives the message text ("PREKROCEN POCET ... : " + limit).
JoinResult JoinNode(Network& net, int head, int member, std::string* table_full);

// The head's share of a member's figures, on their own: AddToHead adds the
// member's loads, compensation, delivery, reactive limits and short-circuit
// admittances into the head (a full table as for JoinNode), TakeFromHead
// takes them out again. Node states are left as they are; joining, splitting
// and a change of a member's data go through these two.
void AddToHead(Network& net, int head, int member, std::string* table_full);
void TakeFromHead(Network& net, int head, int member);

// True when the admittance `left` after members' short-circuit admittances
// are taken out of a head's `whole` is only the rounding of their sum: the
// head then has no impedance of its own (not a huge one).
bool OnlyRoundingLeft(std::complex<double> left, double whole);

}  // namespace sitcalc
