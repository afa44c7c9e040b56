// The latest of a row of requests for the same thing: each request begun overtakes every
// earlier one, so an answer that comes back after a newer request began is dropped instead of
// showing older data over newer.
#pragma once

#include <QtGlobal>

class LatestRequest {
 public:
  using Ticket = quint64;

  // Begins a request; its ticket stays the latest until the next one begins.
  Ticket begin() { return ++latest_; }
  bool isLatest(Ticket ticket) const { return ticket == latest_; }

 private:
  Ticket latest_ = 0;
};
