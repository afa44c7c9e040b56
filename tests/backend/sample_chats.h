// Sample answers for the chats and the inbox: a few conversations with threads long enough to
// page, archived and active lists with search, the thread sync, receipts and the inbox marks.
// Changes last for the run of the stand-in.
#pragma once

class StandinServer;

// Installed after the sample state, whose "/chats" and "/notifications" it takes over.
// `moreConversations` adds an advertisement conversation, a draft, one marked unread, another
// archived one and partners' role labels (the development stand-in and the chat screen's tests).
// `threadSamples` adds the message thread's long and short conversations (sample_thread.h).
// `longList` adds the sixty conversations of sample_chat_list.h (the development stand-in and
// the conversation list's tests); `messageActions` the conversation of the message actions
// (sample_message_actions.h).
void installSampleChats(StandinServer &server, bool moreConversations = false, bool threadSamples = false,
                        bool longList = false, bool messageActions = false);
