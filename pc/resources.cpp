/*
 * Builds, once, the program's table of module resources: the main icon, one menu, one accelerator
 * table and four dialog templates. The menu items and accelerators carry the command identifiers
 * that the main window's command handler switches on. The dialog identifiers are the ones it opens
 * for the About box and the three display choices, so an identifier changed here must change there
 * too.
 */
#include "pc/resources.h"
#include "pc/display_dialogs.h"
#include "pc/window_procedure.h"

const host::ModuleResources& ProgramResources()
{
    using host::ControlKind;
    // A function-local static, initialised once, so the returned reference stays valid for the
    // whole run. Alt+F4 and plain F4 differ only by FALT: the first closes, the second opens the
    // display-mode dialog.
    static const host::ModuleResources resources = {
        {kIconMain},
        {{kMenuMain,
          {
              {kCmdClose, "&Close"},
              {kCmdAbout, "&About..."},
              {kCmdChangeDriver, "Display &driver..."},
              {kCmdChangeDevice, "3D &device..."},
              {kCmdChangeMode, "Display &mode..."},
          }}},
        {{kAcceleratorTable,
          {
              {FVIRTKEY | FALT, VK_F4, kCmdClose},
              {FVIRTKEY, VK_F1, kCmdAbout},
              {FVIRTKEY, VK_F2, kCmdChangeDriver},
              {FVIRTKEY, VK_F3, kCmdChangeDevice},
              {FVIRTKEY, VK_F4, kCmdChangeMode},
          }}},
        {
            {kDialogAbout, "About Quarnel PC", {{IDOK, ControlKind::Button, "OK"}}},
            {kDialogDriver,
             "Display driver",
             {{kComboDrivers, ControlKind::ComboBox, nullptr},
              {kComboDevices, ControlKind::ComboBox, nullptr},
              {kComboModes, ControlKind::ComboBox, nullptr},
              {IDOK, ControlKind::Button, "OK"},
              {IDCANCEL, ControlKind::Button, "Cancel"}}},
            {kDialogDevice,
             "3D device",
             {{kComboDevices, ControlKind::ComboBox, nullptr},
              {kComboModes, ControlKind::ComboBox, nullptr},
              {IDOK, ControlKind::Button, "OK"},
              {IDCANCEL, ControlKind::Button, "Cancel"}}},
            {kDialogMode,
             "Display mode",
             {{kComboModes, ControlKind::ComboBox, nullptr},
              {IDOK, ControlKind::Button, "OK"},
              {IDCANCEL, ControlKind::Button, "Cancel"}}},
        },
    };
    return resources;
}
