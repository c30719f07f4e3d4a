#pragma once
// Holds the window to the measures of its form, which are pixels throughout,
// where Qt would read them otherwise:
//
// - A font size in the form is a pixel size; uic sets it as a point size.
// - The margins of a group box's layout count from the box's outer edge, as
//   the form gives them. Qt adds the box's own frame and title room to them,
//   and works that room out again from the style whenever the box's style or
//   font changes; the layout's margins follow each time, so the contents
//   stay where the form puts them. Where the box needs more room than the
//   form leaves (a large font), the contents give way to the title.
// - A group box's title stands in from the box's left edge, as Qt's common
//   style draws it over the frame; a style that puts it flush with the edge
//   (Fusion) would have it touch whatever lies left of the box.

namespace Ui {
class TformVorlix;
}

namespace vorlix {

// Call once, after the form is set up and before the window is shown.
void holdFormMeasures(Ui::TformVorlix& form);

}  // namespace vorlix
