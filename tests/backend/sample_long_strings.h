// The long-strings switch: every text a person reads (names, titles, company names, cities,
// messages, reasons, failure messages) reaches the client lengthened to a given size, so every
// screen can be tried with an attacker's megabytes wherever the server's words are shown. What
// the client reads as data stays as it is: ids, tokens, states, types, roles, currencies, dates,
// addresses, paths, phone numbers, e-mails and codes, or the program could not even sign in.
// The long-members switch goes further: the members that name one of a set of values (a status,
// a type, a priority, a category, a role, a currency) are lengthened too, as a newer server's or
// an attacker's values would come; ids, tokens, times and addresses still keep theirs.
#pragma once

#include "backend/sample_long_texts.h"

#include <QJsonValue>
#include <QString>

class RealtimeStandin;
class StandinServer;

namespace sample_long_strings {

// Whether a member named `key` names one of a set of values (a status, a type, a role, a currency):
// what the long-members switch lengthens beside the texts for people.
bool namesValueOfASet(const QString &key);
// Whether the string `value` under `key` is a text for people: a member whose name does not
// say data (an id, a token, a state, a date, an address...) and whose value has the shape of
// words (a blank, a letter beyond ASCII, or a capitalised word), never that of an identifier,
// a date, an address, an e-mail or a number.
bool isPeoplesText(const QString &key, const QString &value);
// What is lengthened: the texts for people, or those and the members naming values of a set.
enum class Reach { PeoplesTexts, AlsoValuesOfSets };

// A copy of `value` in which the first of each member's texts for people, and at most `budget`
// in all, in the order they are met, are lengthened to `size` (a list's first rows carry every
// kind of text; the rest stay, so that a list of hundreds stays a list the program can load).
// A file name keeps its extension last. With `AlsoValuesOfSets`, the first of each member
// naming a value of a set is lengthened as well, within a budget of its own. Each text takes
// `shape` (sample_long_texts.h).
QJsonValue withLongStrings(const QJsonValue &value, qsizetype size, int budget = 16, Reach reach = Reach::PeoplesTexts,
                           sample_long_texts::Shape shape = sample_long_texts::Shape::Log);
// Every JSON answer of `server` (error answers' "message" included) and every event's data of
// `realtime` (when given) from now on, after any filter already in place.
void install(StandinServer &server, RealtimeStandin *realtime, qsizetype size, Reach reach = Reach::PeoplesTexts,
             sample_long_texts::Shape shape = sample_long_texts::Shape::Log);

}  // namespace sample_long_strings
