// Where a card's decided request goes when the card itself is gone: a menu, a drag or the push
// sheet runs a nested event loop in which a refresh may delete the card. The list view that made
// the cards owns one relay, hands it to each card and re-emits its signals as its own.
#pragma once

#include <QObject>
#include <QString>

class CardRelay : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void reschedule_requested(const QString& task_id);
  void plan_project_requested(const QString& task_id);
  void unproject_requested(const QString& task_id);
};
