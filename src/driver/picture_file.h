// Reads the picture data file into PictureBlock, FullPalette and FullImage.
#pragma once

// Any failure ends the run through RuntimeFailureReport.
void ReadPictureFile();
