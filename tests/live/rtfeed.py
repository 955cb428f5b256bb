#!/usr/bin/env python3
"""Writes realtime feed messages for the live tests with Python's protobuf package.

The schema is built here, field by field, from the field numbers of the format's reference, so the
bytes do not come from the program's own .proto. Usage:
  rtfeed.py OUT.pb JSON      one message: {"timestamp": T, "vehicles": [...], "trips": [...]}
A vehicle: {"id", "vehicle_id", "label", "trip_id", "route_id", "seq", "stop_id", "status"
("INCOMING_AT" | "STOPPED_AT" | "IN_TRANSIT_TO"), "lat", "lon", "speed", "timestamp"}, each optional.
"""
import json
import sys

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory

F = descriptor_pb2.FieldDescriptorProto
OPT, REP = F.LABEL_OPTIONAL, F.LABEL_REPEATED


def message(fdp, name, fields):
    m = fdp.message_type.add(name=name)
    for num, fname, ftype, label, tname in fields:
        f = m.field.add(name=fname, number=num, type=ftype, label=label)
        if tname:
            f.type_name = tname
    return m


def schema():
    fdp = descriptor_pb2.FileDescriptorProto(name="rt_test.proto", package="rt", syntax="proto2")
    message(fdp, "FeedMessage", [(1, "header", F.TYPE_MESSAGE, OPT, ".rt.FeedHeader"),
                                 (2, "entity", F.TYPE_MESSAGE, REP, ".rt.FeedEntity")])
    message(fdp, "FeedHeader", [(1, "gtfs_realtime_version", F.TYPE_STRING, OPT, None),
                                (2, "incrementality", F.TYPE_INT32, OPT, None),
                                (3, "timestamp", F.TYPE_UINT64, OPT, None)])
    message(fdp, "FeedEntity", [(1, "id", F.TYPE_STRING, OPT, None), (2, "is_deleted", F.TYPE_BOOL, OPT, None),
                                (3, "trip_update", F.TYPE_MESSAGE, OPT, ".rt.TripUpdate"),
                                (4, "vehicle", F.TYPE_MESSAGE, OPT, ".rt.VehiclePosition")])
    message(fdp, "TripDescriptor", [(1, "trip_id", F.TYPE_STRING, OPT, None), (5, "route_id", F.TYPE_STRING, OPT, None),
                                    (4, "schedule_relationship", F.TYPE_INT32, OPT, None)])
    message(fdp, "VehicleDescriptor", [(1, "id", F.TYPE_STRING, OPT, None), (2, "label", F.TYPE_STRING, OPT, None)])
    message(fdp, "Position", [(1, "latitude", F.TYPE_FLOAT, OPT, None), (2, "longitude", F.TYPE_FLOAT, OPT, None),
                              (5, "speed", F.TYPE_FLOAT, OPT, None)])
    message(fdp, "VehiclePosition", [(1, "trip", F.TYPE_MESSAGE, OPT, ".rt.TripDescriptor"),
                                     (2, "position", F.TYPE_MESSAGE, OPT, ".rt.Position"),
                                     (3, "current_stop_sequence", F.TYPE_UINT32, OPT, None),
                                     (4, "current_status", F.TYPE_INT32, OPT, None),
                                     (5, "timestamp", F.TYPE_UINT64, OPT, None),
                                     (7, "stop_id", F.TYPE_STRING, OPT, None),
                                     (8, "vehicle", F.TYPE_MESSAGE, OPT, ".rt.VehicleDescriptor")])
    message(fdp, "StopTimeEvent", [(2, "time", F.TYPE_INT64, OPT, None)])
    message(fdp, "StopTimeUpdate", [(1, "stop_sequence", F.TYPE_UINT32, OPT, None),
                                    (2, "arrival", F.TYPE_MESSAGE, OPT, ".rt.StopTimeEvent"),
                                    (4, "stop_id", F.TYPE_STRING, OPT, None)])
    message(fdp, "TripUpdate", [(1, "trip", F.TYPE_MESSAGE, OPT, ".rt.TripDescriptor"),
                                (2, "stop_time_update", F.TYPE_MESSAGE, REP, ".rt.StopTimeUpdate"),
                                (3, "vehicle", F.TYPE_MESSAGE, OPT, ".rt.VehicleDescriptor"),
                                (4, "timestamp", F.TYPE_UINT64, OPT, None)])
    pool = descriptor_pool.DescriptorPool()
    pool.Add(fdp)
    return message_factory.MessageFactory(pool).GetPrototype(pool.FindMessageTypeByName("rt.FeedMessage"))


STATUS = {"INCOMING_AT": 0, "STOPPED_AT": 1, "IN_TRANSIT_TO": 2}


def build(spec):
    msg = schema()()
    msg.header.gtfs_realtime_version = "2.0"
    if "timestamp" in spec:
        msg.header.timestamp = spec["timestamp"]
    for i, v in enumerate(spec.get("vehicles", [])):
        e = msg.entity.add(id=v.get("id", "v%d" % i))
        p = e.vehicle
        if "trip_id" in v: p.trip.trip_id = v["trip_id"]
        if "route_id" in v: p.trip.route_id = v["route_id"]
        if "vehicle_id" in v: p.vehicle.id = v["vehicle_id"]
        if "label" in v: p.vehicle.label = v["label"]
        if "seq" in v: p.current_stop_sequence = v["seq"]
        if "stop_id" in v: p.stop_id = v["stop_id"]
        if "status" in v: p.current_status = STATUS[v["status"]]
        if "lat" in v:
            p.position.latitude, p.position.longitude = v["lat"], v["lon"]
            if "speed" in v: p.position.speed = v["speed"]
        if "timestamp" in v: p.timestamp = v["timestamp"]
    for i, t in enumerate(spec.get("trips", [])):
        e = msg.entity.add(id=t.get("id", "t%d" % i))
        u = e.trip_update
        u.trip.trip_id = t["trip_id"]
        if "vehicle_id" in t: u.vehicle.id = t["vehicle_id"]
        if "timestamp" in t: u.timestamp = t["timestamp"]
        for s in t.get("stops", []):
            su = u.stop_time_update.add(stop_sequence=s["seq"])
            if "arrival" in s: su.arrival.time = s["arrival"]
    return msg.SerializeToString()


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(build(json.loads(sys.argv[2])))
