// The billboard list.
#pragma once

class BillboardList {};

extern BillboardList* gBillboardList;
