// Qt's month calendar made quiet for the date popups: every weekday in the text colour (no red
// weekends), muted day names, today bold in the accent, and painted chevrons on the month
// buttons. Colours are the theme's at the call; a restyle is a new call.
#pragma once

class QCalendarWidget;

namespace fields {

// Today is the injected clock's local date at the call, and stays that day.
void style_calendar(QCalendarWidget* cal);

}  // namespace fields
