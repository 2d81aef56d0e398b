#include "pdfbuilder.h"
