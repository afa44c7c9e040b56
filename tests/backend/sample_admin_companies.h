// The administrator's companies and the verification documents queue: about fifteen registered
// companies (the sample company among them, one with a team of nine) searched by name, VAT or
// EORI and filtered by verification status; the verification and team changes alter that data.
// The queue holds documents of several companies in every review status, each served as a PDF
// to the administrator.
#pragma once

class StandinServer;

// Installed after the sample account and the administrator's user actions, whose document
// download and company verification routes it extends.
void installSampleAdminCompanies(StandinServer &server);
