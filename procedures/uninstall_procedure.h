// The removal, run on the window thread.
#pragma once

struct InstallerContext;

// The whole removal; 0, -1, or a sub-setup's -20, -604, -605.
int UninstallProduct(InstallerContext& context);

// 1 when the Programs and Features entry is this edition's (its DisplayVersion is this
// edition's version): a copy of this setup program under another file name (a browser's second
// download, "MixarroSetup-Indigo (1).exe") is this setup program, not another one.
int EntryIsThisEdition();

// 1 when something of the product is left although none of its devices is there (removed in
// Device Manager, or dropped by a feature update): the uninstall entry, or a file of this
// edition's catalogue in the program folder. Fills `targetFolder`.
int ProductLeftBehind(InstallerContext& context);
