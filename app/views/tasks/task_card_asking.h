// The copies a card takes before a nested event loop (menu, drag, push sheet), so that what was
// decided in it still goes out once a refresh has deleted the card.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

#include "seam/models.h"
#include "views/tasks/card_relay.h"
#include "views/tasks/task_card.h"

struct TaskCard::Asking {
  QPointer<TaskCard> card;
  QPointer<CardRelay> relay;
  QPointer<QWidget> window;
  models::Task task;
  std::string name;
  QString id;
};
