/*
 * Builds the summary by successive JoinText calls into `out`, each after the first passing `out`
 * itself as the leading part so the new piece is added to the end. `fits` short-circuits every
 * later join once one fails, and a failure leaves `out` empty.
 */
#include "wizard/ready_summary.h"

#include "system/bounded_text.h"

namespace installer {

bool compose_ready_summary(char* out, size_t size, const ReadySummaryTexts& texts,
                           const InstallSettings& settings) {
  // The only join that does not start from `out`, so whatever `out` held before is replaced.
  bool fits = JoinText(out, size, texts.install_dir_heading, settings.install_dir);
  if (settings.want_menu_folder) {
    fits = fits && JoinText(out, size, out, texts.menu_folder_heading) &&
           JoinText(out, size, out, settings.menu_folder);
  }
  // The tasks heading appears only when at least one icon group is chosen; with none, the summary
  // ends after the folders.
  if (settings.want_start_menu_icon || settings.want_desktop_icon ||
      settings.want_quick_launch_icon) {
    fits = fits && JoinText(out, size, out, texts.tasks_heading);
    if (settings.want_start_menu_icon) fits = fits && JoinText(out, size, out, texts.start_menu_icon);
    if (settings.want_desktop_icon) fits = fits && JoinText(out, size, out, texts.desktop_icon);
    if (settings.want_quick_launch_icon) {
      fits = fits && JoinText(out, size, out, texts.quick_launch_icon);
    }
  }
  if (!fits && size) out[0] = '\0';
  return fits;
}

}  // namespace installer
