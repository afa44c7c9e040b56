// The chat wallpapers the user can choose, in the order the settings page shows them, and the
// lookup of the stored choice ("chat_wallpaper_key").
#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <array>

struct ChatWallpaperOption {
  QLatin1StringView key;    // the value stored in the preference
  QLatin1StringView label;  // the English name shown
  quint32 light;            // opaque ARGB for the light theme
  quint32 dark;             // opaque ARGB for the dark theme
};

inline constexpr std::array<ChatWallpaperOption, 24> chatWallpaperOptions{{
    {QLatin1StringView("default"), QLatin1StringView("Default"), 0xFFF8F4EC, 0xFF101816},
    {QLatin1StringView("aqua"), QLatin1StringView("Aqua"), 0xFFB9E4E1, 0xFF0E302E},
    {QLatin1StringView("sage"), QLatin1StringView("Sage"), 0xFFAED7C5, 0xFF103326},
    {QLatin1StringView("green"), QLatin1StringView("Green"), 0xFF7BC9A0, 0xFF0D2B1D},
    {QLatin1StringView("sky"), QLatin1StringView("Sky"), 0xFFC4D4E6, 0xFF0D222C},
    {QLatin1StringView("teal"), QLatin1StringView("Teal"), 0xFF62C9C9, 0xFF0D302F},
    {QLatin1StringView("blue"), QLatin1StringView("Blue"), 0xFF62B8C9, 0xFF0C2D31},
    {QLatin1StringView("lavender"), QLatin1StringView("Lavender"), 0xFFCFC8E8, 0xFF272232},
    {QLatin1StringView("gray"), QLatin1StringView("Gray"), 0xFFCCCCCC, 0xFF202020},
    {QLatin1StringView("olive"), QLatin1StringView("Olive"), 0xFFD0D9BA, 0xFF1E241A},
    {QLatin1StringView("sand"), QLatin1StringView("Sand"), 0xFFE7E3AA, 0xFF29291C},
    {QLatin1StringView("yellow"), QLatin1StringView("Yellow"), 0xFFFFEEAA, 0xFF2D2A1A},
    {QLatin1StringView("peach"), QLatin1StringView("Peach"), 0xFFFFD29A, 0xFF2D2118},
    {QLatin1StringView("coral"), QLatin1StringView("Coral"), 0xFFF58D93, 0xFF321C1D},
    {QLatin1StringView("rose"), QLatin1StringView("Rose"), 0xFFFF6067, 0xFF351416},
    {QLatin1StringView("pink"), QLatin1StringView("Pink"), 0xFFF54070, 0xFF3A101A},
    {QLatin1StringView("wine"), QLatin1StringView("Wine"), 0xFFA32046, 0xFF2B0612},
    {QLatin1StringView("clay"), QLatin1StringView("Clay"), 0xFFD86C4D, 0xFF2D120C},
    {QLatin1StringView("mauve"), QLatin1StringView("Mauve"), 0xFF72595E, 0xFF161011},
    {QLatin1StringView("slate"), QLatin1StringView("Slate"), 0xFF5A6A76, 0xFF101418},
    {QLatin1StringView("ocean"), QLatin1StringView("Ocean"), 0xFF3896BA, 0xFF072530},
    {QLatin1StringView("navy"), QLatin1StringView("Navy"), 0xFF3D5E96, 0xFF101929},
    {QLatin1StringView("charcoal"), QLatin1StringView("Charcoal"), 0xFF1D272A, 0xFF111717},
    {QLatin1StringView("black"), QLatin1StringView("Black"), 0xFF111514, 0xFF0A0F0E},
}};

// The entry whose key equals `key` exactly (no trimming, case-sensitive), else "default".
const ChatWallpaperOption &chatWallpaperByKey(QStringView key);
