// The stand-in's finance routes of the administration console: the customers' payments with
// their refunds, the advertising campaigns of every company with the review decisions (the
// sample company's own campaigns among them, so that a decision shows on its Advertising
// screen) and the advertising billing rates.
#pragma once

class StandinServer;

// Installs GET /admin/payments, POST /admin/payments/{id}/refund, GET /admin/advertisements,
// POST /admin/advertisements/{id}/review and GET and PUT /admin/advertisements/rates.
void installSampleAdminFinance(StandinServer &server);
