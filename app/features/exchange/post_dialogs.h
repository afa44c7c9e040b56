// The load and vehicle posting dialogs, for a new post. Until the forms are built each is a
// modal dialog with its title and a close button.
#pragma once

class QWidget;

void showPostLoadDialog(QWidget *context);
void showPostVehicleDialog(QWidget *context);
