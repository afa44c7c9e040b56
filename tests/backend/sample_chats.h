// Sample answers for the chats and the inbox: a few conversations with threads long enough to
// page, archived and active lists with search, the thread sync, receipts and the inbox marks.
// Changes last for the run of the stand-in.
#pragma once

class StandinServer;

// Installed after the sample state, whose "/chats" and "/notifications" it takes over.
void installSampleChats(StandinServer &server);
