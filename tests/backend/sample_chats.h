// Sample answers for the chats and the inbox: a few conversations with threads long enough to
// page, archived and active lists with search, the thread sync, receipts and the inbox marks.
// Changes last for the run of the stand-in.
#pragma once

#include <QtGlobal>

class StandinServer;

namespace sample {
// The conversation the board banner's "Chat" opens: with the advertiser of banner 11 (Dardania
// Tyres), started by the banner on the first contact and the same one on every later contact.
inline constexpr qint64 kAdvertiserChatId = 61;
inline constexpr qint64 kAdvertiserIntroId = 8851;
}  // namespace sample

// Installed after the sample state, whose "/chats" and "/notifications" it takes over.
// `moreConversations` adds an advertisement conversation, a draft, one marked unread, another
// archived one and partners' role labels (the development stand-in and the chat screen's tests).
// `threadSamples` adds the message thread's long and short conversations (sample_thread.h).
// `longList` adds the sixty conversations of sample_chat_list.h (the development stand-in and
// the conversation list's tests); `messageActions` the conversation of the message actions
// (sample_message_actions.h).
void installSampleChats(StandinServer &server, bool moreConversations = false, bool threadSamples = false,
                        bool longList = false, bool messageActions = false);
