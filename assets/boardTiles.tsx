<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="board" tilewidth="72" tileheight="72" tilecount="16" columns="8">
 <image source="boardTiles.png" width="576" height="144"/>
 <tile id="0" type="cell"/>
 <tile id="1" type="cell"/>
 <tile id="2" type="piece0"/>
 <tile id="3" type="piece1"/>
 <tile id="4" type="piece2"/>
 <tile id="5" type="piece3"/>
 <tile id="6" type="piece4"/>
 <tile id="7" type="ice"/>
 <tile id="8" type="lawn"/>
 <tile id="9" type="bog"/>
 <tile id="10" type="mouse"/>
 <tile id="11" type="flower"/>
 <tile id="12" type="sand"/>
 <tile id="13" type="cell"/>
 <tile id="14" type="cell"/>
 <tile id="15" type="cell"/>
</tileset>
