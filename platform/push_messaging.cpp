#include "platform/push_messaging.h"

// The key functions of the messaging types live here, so their type information has one home.
PushMessaging::~PushMessaging() = default;
