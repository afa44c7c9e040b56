// Believable sample data for the stand-in back end, so that a development run of the program
// can be clicked through: the sample account, its company, boards, chats and settings.
#pragma once

class StandinServer;

// The sample account's credentials and session token.
namespace sample {
inline constexpr const char *kPhone = "+38344123456";
inline constexpr const char *kPassword = "vemtor-demo";
inline constexpr const char *kToken = "sample-session-token";
}  // namespace sample

// `moreConversations`, `threadSamples`: see installSampleChats.
void installSampleData(StandinServer &server, bool moreConversations = false, bool threadSamples = false);
