// The line batch.
#pragma once

class LineBatch {};

extern LineBatch* gLineBatch;
