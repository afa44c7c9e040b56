// The debounces of the refreshes that realtime events cause and the life of a typing signal;
// tests shorten them.
#pragma once

#include <chrono>

struct RealtimeDelays {
  std::chrono::milliseconds fullRefresh{450};
  std::chrono::milliseconds chatRefresh{300};
  std::chrono::milliseconds typingExpiry{4000};
};
