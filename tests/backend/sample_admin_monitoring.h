// The stand-in's monitoring answers for the console's dashboard: thirty days of marketplace
// statistics, the notification delivery overview and the system health report.
#pragma once

class StandinServer;

void installSampleAdminMonitoring(StandinServer &server);
