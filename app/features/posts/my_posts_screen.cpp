#include "features/posts/my_posts_screen.h"

#include "l10n/app_localizations.h"

MyPostsScreen::MyPostsScreen(std::function<void()> onCreatePost, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("myPostsScreen"), [](const AppLocalizations &l) { return l.myPosts(); }, parent),
      onCreatePost(std::move(onCreatePost)) {}
