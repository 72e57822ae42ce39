#pragma once
// Screens layer: how a page learns that the shell has brought it forward.

namespace vildo {

// A page that reads what it shows each time it comes on screen, so it shows the books as they are then
// and not as they were at log-in. The shell calls pageShown() once for each time the page becomes the one on
// screen (at log-in, from the navigation, by a shortcut), after that frame, and only while the page is
// still the one showing: a page nobody looks at reads nothing.
class ShownPage
{
public:
    virtual ~ShownPage() = default;
    virtual void pageShown() = 0;
};

} // namespace vildo
