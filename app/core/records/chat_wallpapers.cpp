/*
 * Scans the wallpaper table in order; the fallback needs "default" kept first.
 */
#include "core/records/chat_wallpapers.h"

const ChatWallpaperOption &chatWallpaperByKey(QStringView key) {
  for (const ChatWallpaperOption &option : chatWallpaperOptions)
    if (key == option.key) return option;
  return chatWallpaperOptions.front();
}
