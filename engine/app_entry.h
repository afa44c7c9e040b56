// The one entry point that the App library exports and the host calls after loading it.
#pragma once

class QWidget;
namespace engine {
class Messenger;
}

extern "C" {
// Builds the application inside `container` and talks to the host through `messenger`.
// Returns true when the application started.
using VemtorAppEntry = bool (*)(QWidget *container, engine::Messenger *messenger);
}

#define VEMTOR_APP_ENTRY_SYMBOL "vemtorAppMain"
