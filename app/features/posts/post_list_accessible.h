// What screen readers see of my posts' painted cards: the list's children are the cards, named by
// their title and subtitle, then the "Load more" row; each card's menu button is its child, a
// button whose press opens the post's actions as a click does, and the card offers that press as
// its own action too.
#pragma once

// Installs the interface's factory; calling it again changes nothing.
void installPostListAccessibility();
