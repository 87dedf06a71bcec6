// Qt's month calendar made quiet for the date popups: weeks starting on the library's week start,
// every weekday in the text colour (no red weekends), muted day names, today bold in the accent,
// and painted chevrons on the month buttons; the application's sheet dims the days of the months
// before and after. Colours are the theme's at the call; a restyle is a new call.
#pragma once

class QCalendarWidget;

namespace fields {

// Today is the injected clock's local date at the call, and stays that day.
void style_calendar(QCalendarWidget* cal);

}  // namespace fields
