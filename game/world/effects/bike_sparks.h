// The sparks a bike throws.
#pragma once

struct BikeRecord;

// Created at race start.
void CreateBikeSparks(BikeRecord* bike);
