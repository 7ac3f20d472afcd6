#pragma once
// The program's error sink: an error that data code hands up is shown by the error display, as
// an error of a control's own action is.

// Installs the error display as the sink of data code's errors for the rest of the process. The
// application object does so at start-up; a test that makes the data module without it does the
// same.
void installErrorDisplaySink();
