// picker_ids.h: identifiers of the picker dialog and its controls, shared by
// the dialog resource and the code.
#ifndef HOURDIAL_PICKER_IDS_H
#define HOURDIAL_PICKER_IDS_H

#define IDD_PICKER 101        /* the dialog template, RT_DIALOG */
#define IDC_HOUR_LIST 1000    /* hours of the day, or 0 to the hour mode */
#define IDC_MIN_LIST 1001     /* tens of minutes, or the only minute list */
#define IDC_MINUNIT_LIST 1002 /* units of minutes, minute mode 0 only */
#define IDC_MIN_LABEL 1003    /* "Min" over the minute lists */

#endif
