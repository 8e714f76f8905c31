// The move/copy command: from the menu click to the host's move or copy.
#include "folders/FolderRules.h"
#include "plugin/FolderTree.h"
#include "plugin/Parcelon.h"

#include "settings/KeyName.h"
#include "settings/SettingsFile.h"

namespace {

std::string HostText(const char *text) { return text ? std::string(text) : std::string(); }

// The tree's records are freed before the dialog is released, on every path
// out of the run.
void FreeRecords(TFormSelect &) noexcept {
  try {
    ClearFolderTree();
  } catch (...) {
  }
}

void RunMoveCopy() {
  // The current mailbox serves only as the name of its key.
  const std::string mailboxKey = settings::MailBoxKey(HostText(HostAPI->LVA_GetCurrentMailBox()));
  DataFolder = HostText(HostAPI->LVA_GetDataFolder());

  // FormSelect names this run's dialog until the run ends, and then none.
  forms::ReleasedForm<TFormSelect> run(FormSelect, &FreeRecords);
  AddMailBoxes(DataFolder);
  SortFolderTree();

  using namespace settings::schema;
  const settings::SettingsFile ini = OpenSettings();
  TFormSelect &form = *FormSelect;
  if (ini.Read(WindowTop) == -1) {
    form.SetPosition(forms::Form::ScreenCenter);
  } else {
    // Each value is applied before the next is read, so a missing key
    // keeps the value the dialog has at that moment.
    form.SetTop(ini.Read(WindowTop, form.GetBounds().Top));
    form.SetLeft(ini.Read(WindowLeft, form.GetBounds().Left));
    form.SetHeight(ini.Read(WindowHeight, form.GetBounds().Height));
    form.SetWidth(ini.Read(WindowWidth, form.GetBounds().Width));
    // A position on a monitor that is gone, or with the title bar off every
    // work area, would show the modal dialog where nobody can see or drag
    // it, with the host disabled.
    form.KeepOnAMonitor();
  }

  if (ini.Read(CurrentMode)) {
    SelectedFolder = ini.ReadString(CurrentSection, mailboxKey, CurrentFolderDefault);
    if (SelectedFolder.empty())
      SelectedFolder = ini.Read(CurrentFolder);
    if (TTreeNode *node = FindFolderNode(SelectedFolder))
      form.TreeView1->Select(node);
  }

  SelectMode = SelectCancelled;
  form.ShowModal();

  const forms::Rect bounds = form.GetBounds();
  ini.Write(WindowTop, bounds.Top);
  ini.Write(WindowLeft, bounds.Left);
  ini.Write(WindowHeight, bounds.Height);
  ini.Write(WindowWidth, bounds.Width);
  ini.WriteString(CurrentSection, mailboxKey, SelectedFolder);

  // A chosen folder is a node of this run's tree, so it lies under the
  // data folder; anything else names no folder of the host and moves
  // nothing.
  const std::optional<std::string> folderID = folders::FolderID(SelectedFolder, DataFolder);
  // The host's flag: 0 moves, -1 copies.
  if (SelectMode != SelectCancelled && folderID)
    HostAPI->LVA_MoveSelectedMessages(folderID->c_str(), SelectMode == SelectMove ? 0 : -1);
}

} // namespace

void __stdcall MoveCopyCommand(int /*hostWindow*/, int /*param*/) {
  Guarded(RunMoveCopy);
}
