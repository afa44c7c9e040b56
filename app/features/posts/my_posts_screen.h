// The my posts section: the user's own loads and vehicle postings.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class MyPostsScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit MyPostsScreen(std::function<void()> onCreatePost, QWidget *parent = nullptr);
  std::function<void()> onCreatePost;
};
