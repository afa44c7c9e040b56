// Sample answers for push registration: the device-token registry keeps the tokens that the
// signed-in sample user registers, for the run of the stand-in.
#pragma once

class StandinServer;

void installSampleNotifications(StandinServer &server);
